#pragma once

#include <QHash>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace velmorant::platform::uik {

/// The views of a list that wait to show another row, item or cell, per reuse identifier, with the
/// factories that make new ones when none waits. The list owns the views (they stay its content's
/// children); the pool only keeps track of which of them are free. `View` offers `reuseIdentifier()`,
/// `prepareForReuse()` and `hide()`. Main thread only.
template<class View> class ReusePool
{
public:
    using Factory = std::function<View *(const QString &reuseIdentifier)>;

    void registerFactory(const QString &reuseIdentifier, Factory factory)
    {
        m_factories.insert(reuseIdentifier, std::move(factory));
    }

    /// A waiting view of the identifier, cleared of what it showed last, else a new one from the
    /// identifier's factory; none without a factory.
    View *dequeue(const QString &reuseIdentifier)
    {
        auto &waiting = m_waiting[reuseIdentifier];
        if (!waiting.empty()) {
            View *view = waiting.back();
            waiting.pop_back();
            view->prepareForReuse();
            return view;
        }
        const auto factory = m_factories.constFind(reuseIdentifier);
        if (factory == m_factories.constEnd() || !*factory)
            return nullptr;
        View *view = (*factory)(reuseIdentifier);
        if (view)
            ++m_created;
        return view;
    }

    /// The view left the screen: it is hidden and waits for its identifier.
    void enqueue(View *view)
    {
        view->hide();
        m_waiting[view->reuseIdentifier()].push_back(view);
    }

    /// The view shows again without having been dequeued (a data source that kept it): it waits no more.
    void claim(View *view)
    {
        auto &waiting = m_waiting[view->reuseIdentifier()];
        waiting.erase(std::remove(waiting.begin(), waiting.end(), view), waiting.end());
    }

    /// Forgets the waiting views (their owner deletes them).
    void clear() { m_waiting.clear(); }

    /// Views made by the factories so far.
    std::size_t created() const { return m_created; }
    std::size_t waitingCount() const
    {
        std::size_t count = 0;
        for (const auto &waiting : m_waiting)
            count += waiting.size();
        return count;
    }

private:
    QHash<QString, std::vector<View *>> m_waiting;
    QHash<QString, Factory> m_factories;
    std::size_t m_created = 0;
};

} // namespace velmorant::platform::uik
