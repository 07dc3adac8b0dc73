#pragma once

#include "platform/qtuikit/ui_switch.h"
#include "ui_kit/dialogs/modal_view_controller.h"

#include <memory>
#include <optional>

namespace velmorant {

/// The page prompt: asks the user to like the maker's Facebook page and counts the page's likes up. Its
/// automatic showing always declines, and nothing else presents it. Main thread only.
class FanPageModalViewController : public ModalViewController
{
public:
    UIK_CLASS_NAME("FanPageModalViewController")

    /// A new prompt: the storyboard's scene when it has one, else made here.
    static std::shared_ptr<FanPageModalViewController> instantiate();
    /// Never shows itself.
    static bool showAutomatically() { return false; }

    /// The page's likes; 0 until they are known.
    qint64 likesCount() const { return m_likesCount.value_or(0); }
    /// The spinner gives way to the likes label, which counts up to the number.
    void setLikesCount(qint64 count);

    /// The like button: logs, closes the prompt at once, then records the like and opens the page.
    void openFanPage();

    uik::UIActivityIndicatorView *likesCountActivityIndicator() { return loaded().m_likesIndicator; }
    uik::UILabel *likesCountLabel() { return loaded().m_likesLabel; }
    uik::UILabel *textLabel() { return loaded().m_textLabel; }
    uik::UIButton *likeButton() { return loaded().m_likeButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    FanPageModalViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    void showLikesCount();

    std::optional<qint64> m_likesCount;
    uik::UIActivityIndicatorView *m_likesIndicator = nullptr;
    uik::UILabel *m_likesLabel = nullptr;
    uik::UILabel *m_textLabel = nullptr;
    uik::UIButton *m_likeButton = nullptr;
};

} // namespace velmorant
