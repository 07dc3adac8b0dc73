#pragma once

#include "platform/images/image.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_view_controller.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace velmorant {

namespace uik = platform::uik;

/// The share sheet's screen: the picture being shared when there is one, one button per way of sharing
/// offered, and Cancel.
class ShareDialogViewController : public uik::UIViewController
{
public:
    UIK_CLASS_NAME("ShareDialogViewController")
    using Choice = std::function<void(std::optional<QString> activityType)>;

    ShareDialogViewController(QStringList activityTypes, std::optional<platform::Image> preview,
                              Choice choice);

    const QStringList &activityTypes() const { return m_activityTypes; }
    /// The button of a way of sharing, or of Cancel for none.
    uik::UIButton *button(const std::optional<QString> &activityType);
    /// The view that shows the picture; null when the sheet shares none.
    uik::UIImageView *previewView();

    bool isDialog() const override { return true; }

protected:
    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void choose(std::optional<QString> activityType);

    QStringList m_activityTypes;
    std::optional<platform::Image> m_preview;
    Choice m_choice;
    std::map<QString, uik::UIButton *> m_buttons;
    uik::UIButton *m_cancel = nullptr;
    uik::UIImageView *m_previewView = nullptr;
};

} // namespace velmorant
