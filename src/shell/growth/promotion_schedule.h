#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace velmorant {

struct PromotionScheduleReading;

/// The remote schedule of promotions ("promotedAppPositions"): for each milestone, positions in the list of
/// promoted apps under session numbers or under rule keys (">N", ">N:M"). Which rule applies depends on the
/// order its key has in the document, so the keys are kept in that order.
class PromotionSchedule
{
public:
    /// One key of a milestone and the position stored under it; a position that fits no list is negative.
    using Entry = std::pair<QString, qint64>;

    /// What a text holds (see PromotionScheduleReading).
    static PromotionScheduleReading read(const QByteArray &json);

    /// The schedule of a JSON text; none for text that is not JSON or JSON of another shape.
    static std::optional<PromotionSchedule> parse(const QByteArray &json);

    /// The keys of the milestone in document order; none when the schedule has no such milestone.
    std::optional<QList<Entry>> node(const QString &nodeName) const;

private:
    QList<std::pair<QString, QList<Entry>>> m_nodes;
};

/// What a text holds: whether it is a JSON document at all (an object or a list; a bare text, number, null
/// or Boolean is none), and the schedule when that document is an object of objects whose values are all
/// whole numbers (1.0 counts, 1.5 does not). Text that is no document stands for no value, where the
/// registered default takes over; a document of another shape is a value nobody can use.
struct PromotionScheduleReading
{
    bool isDocument = false;
    std::optional<PromotionSchedule> schedule;
};

/// What the choice of a promoted app looks at.
struct PromotionState
{
    /// The promoted list: the remote list's apps that the catalogue knows, in its order.
    QStringList promoted;
    /// Those of them that are installed.
    QSet<QString> installed;
    /// The session in which each app was last promoted.
    QHash<QString, qint64> lastPromotedSession;
    qint64 session = 0;
};

/// The app to promote at the milestone, or none. Without a usable schedule only a milestone other than
/// "startupEnd" promotes, the first app never promoted and not installed.
std::optional<QString> choosePromotedApp(const QString &nodeName, const PromotionState &state,
                                         const std::optional<PromotionSchedule> &schedule);

} // namespace velmorant
