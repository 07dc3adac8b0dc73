#pragma once

#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_bar_button_item.h"
#include "platform/qtuikit/ui_text_view.h"
#include "ui_kit/dialogs/modal_view_controller_swift.h"

#include <functional>
#include <memory>

namespace velmorant {

/// The pop-up in which the user recommends the app: an editable message naming the app, a hashtag and a
/// link, posted as a tweet; "more options", and a failed tweet, hand the message to the share sheet
/// instead. It never opens by itself. Main thread only.
class ShareAppViewController : public ModalViewControllerSwift
{
public:
    UIK_CLASS_NAME("ShareAppViewController")

    /// The longest message, in UTF-16 units.
    static constexpr qsizetype maxMessageLength = 250;
    /// The share sheet's ways of sharing the message may not take.
    static const QStringList &excludedActivityTypes();

    ShareAppViewController();

    /// The pop-up from "MainStoryboard"; none when the storyboard lacks it.
    static std::shared_ptr<ShareAppViewController> instantiate();
    /// Shows the pop-up with a close button, not over another pop-up (dark panel); true when shown.
    bool show(std::function<void()> dismissionHandler = {});
    /// A navigation-bar button that runs the handler, logs "a_<eventName>ShareAppButton" and shows the
    /// pop-up.
    static std::shared_ptr<uik::UIBarButtonItem> getBarButtonItemWithHandler(std::function<void()> handler,
                                                                             const QString &eventName);
    /// There is no automatic share-app prompt.
    static bool showAutomaticallyWithBarButtonItem(const std::shared_ptr<uik::UIBarButtonItem> &)
    {
        return false;
    }

    /// The remote "shareAppURL" (a backslash and "n" make a line break), else the app's App Store link.
    static QString shareURL();
    /// The message, or the share URL alone when the message is empty.
    QString shareText();
    /// Whether an edit of the message keeps it within 250 characters.
    static bool shouldChangeText(const QString &text, qsizetype start, qsizetype length,
                                 const QString &replacement);

    void editTitle();
    void resignKeyboard();
    void publish();
    void showMoreOptions();

    std::optional<QString> getViewEventName() override { return QStringLiteral("shareApp"); }

    uik::UILabel *titleLabel() { return loaded().m_titleLabel; }
    uik::UIView *messageContentView() { return loaded().m_messageContentView; }
    uik::UITextView *messageTextView() { return loaded().m_messageTextView; }
    uik::UIImageView *messageBackgroundImageView() { return loaded().m_messageBackgroundImageView; }
    uik::UIButton *publishButton() { return loaded().m_publishButton; }
    uik::UIActivityIndicatorView *publishButtonActivityIndicatorView()
    {
        return loaded().m_publishButtonActivityIndicatorView;
    }
    uik::UIButton *moreOptionsButton() { return loaded().m_moreOptionsButton; }

    /// As high as its content laid out at the panel's width.
    QSizeF preferredPanelSize(const QSizeF &room) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    /// Places the content at the width and makes its height the preferred content size's.
    void layoutContent(qreal width);
    ShareAppViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    void openShareSheet(const QString &text);
    void posted(platform::OptionalError error, const QString &text);

    uik::UILabel *m_titleLabel = nullptr;
    uik::UIView *m_messageContentView = nullptr;
    uik::UITextView *m_messageTextView = nullptr;
    uik::UIImageView *m_messageBackgroundImageView = nullptr;
    uik::UIButton *m_publishButton = nullptr;
    uik::UIActivityIndicatorView *m_publishButtonActivityIndicatorView = nullptr;
    uik::UIButton *m_moreOptionsButton = nullptr;
};

} // namespace velmorant
