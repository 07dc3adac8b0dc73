// The "since" control of RelationshipViewController: its time frames, built from the past downloads.

#include "core/statistics/statistics_helper_swift.h"
#include "core/statistics/statistics_manager.h"
#include "platform/dispatch/scheduler.h"
#include "relationship_texts.h"
#include "relationship_view_controller.h"

namespace velmorant {

// Rebuilds the segments from the stored download dates and the scheduler's current time, then
// shows the control with its first frame selected.
void RelationshipViewController::updateTimeFrames()
{
    loadViewIfNeeded();
    const std::optional<qint64> profileRow
        = profile() ? std::optional<qint64>(profile()->rowId) : std::nullopt;
    m_timeFrames = RelationshipTimeFrames::build(StatisticsManager::relationshipDownloadDates(profileRow),
                                                 platform::Scheduler::shared().now());
    m_timeFrameSegmentControl->removeAllSegments();
    // Each frame is inserted at index 0, starting from the last one. With three frames the order
    // goes 2, then 1 2, then 0 1 2, so segment i matches m_timeFrames[i].
    for (qsizetype i = m_timeFrames.size() - 1; i >= 0; --i)
        m_timeFrameSegmentControl->insertSegment(
            relationship_texts::timeFrameTitle(m_timeFrames.at(i).days, i == 0), 0);
    // Index 0 is the frame that selectedStart and changeTimeFrame treat as the default.
    m_timeFrameSegmentControl->setSelectedSegmentIndex(0);
    m_timeFrameSegmentControl->setHidden(false);
}

void RelationshipViewController::changeTimeFrame()
{
    // A control with nothing selected, or no control at all, counts as the first frame.
    const int index
        = m_timeFrameSegmentControl ? std::max(0, m_timeFrameSegmentControl->selectedSegmentIndex()) : 0;
    // With no frames built, a change is neither logged nor counted.
    if (index >= m_timeFrames.size())
        return;
    StatisticsHelperSwift::log(StatisticsHelperSwift::Event::custom(QStringLiteral("a_") + name()
                                                                    + QStringLiteral("TimeFrameChange")),
                               false,
                               QVariantMap {{QStringLiteral("Period"), m_timeFrames.at(index).days},
                                            {QStringLiteral("Is default"), index == 0}});
    // Recounts the change tiles for the new start date, which may also move the selection to
    // another tile.
    updateCounts(true);
}

} // namespace velmorant
