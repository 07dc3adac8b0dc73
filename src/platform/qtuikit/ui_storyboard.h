#pragma once

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

namespace velmorant::platform::uik {

class UIViewController;

/// One segue in progress: what `prepareForSegue` sees.
class UIStoryboardSegue
{
public:
    UIStoryboardSegue(QString identifier, std::shared_ptr<UIViewController> source,
                      std::shared_ptr<UIViewController> destination)
        : m_identifier(std::move(identifier))
        , m_source(std::move(source))
        , m_destination(std::move(destination))
    {
    }
    const QString &identifier() const { return m_identifier; }
    const std::shared_ptr<UIViewController> &source() const { return m_source; }
    const std::shared_ptr<UIViewController> &destination() const { return m_destination; }

private:
    QString m_identifier;
    std::shared_ptr<UIViewController> m_source;
    std::shared_ptr<UIViewController> m_destination;
};

/// Scenes as registered factories under the app's identifiers, and segues per source class. Each part of
/// the app registers its scenes at start-up. Main thread only.
class UIStoryboard : public std::enable_shared_from_this<UIStoryboard>
{
public:
    using Factory = std::function<std::shared_ptr<UIViewController>()>;
    enum class SegueKind { push, present, embed };

    /// The storyboard of that name, made empty on first use.
    static std::shared_ptr<UIStoryboard> named(const QString &name);
    /// Forgets every storyboard (tests).
    static void resetAll();

    explicit UIStoryboard(QString name);
    const QString &name() const { return m_name; }

    void registerScene(const QString &identifier, Factory factory);
    bool hasScene(const QString &identifier) const { return m_scenes.contains(identifier); }
    /// A new controller of the scene; none when no scene has the identifier.
    std::shared_ptr<UIViewController> instantiate(const QString &identifier);
    void setInitialScene(const QString &identifier) { m_initial = identifier; }
    std::shared_ptr<UIViewController> instantiateInitial();

    /// A segue of every source class that has none of its own under that identifier.
    static inline const QString AnySource = QStringLiteral("*");
    void registerSegue(const QString &sourceClass, const QString &identifier, const QString &sceneIdentifier,
                       SegueKind kind);
    /// Instantiates the segue's scene, lets the source prepare it, then pushes, presents or embeds it.
    bool performSegue(const std::shared_ptr<UIViewController> &source, const QString &identifier,
                      const std::shared_ptr<void> &sender);

private:
    struct Segue
    {
        QString scene;
        SegueKind kind = SegueKind::push;
    };

    QString m_name;
    QHash<QString, Factory> m_scenes;
    QString m_initial;
    QHash<QString, Segue> m_segues; // "sourceClass\nidentifier"
};

} // namespace velmorant::platform::uik
