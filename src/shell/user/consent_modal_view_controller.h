#pragma once

#include "platform/foundation/attributed_string.h"
#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_storyboard.h"
#include "platform/qtuikit/ui_view.h"
#include "ui_kit/dialogs/modal_view_controller.h"

#include <QPointer>
#include <QTextDocument>
#include <functional>
#include <memory>

class QTextBrowser;
class QTextDocument;

namespace velmorant {

namespace uik = platform::uik;

/// A read-only rich-text view: it shows what the safe import made of a text and nothing else. A link
/// opens nothing by itself; a tap on one goes to the link handler.
class ConsentTextView : public uik::UIView
{
public:
    explicit ConsentTextView(const QRectF &frame = QRectF());

    void setAttributedText(const platform::AttributedString &text);
    const platform::AttributedString &attributedText() const { return m_text; }
    /// Runs for a tapped link.
    void setLinkHandler(std::function<void(const QUrl &)> handler) { m_linkHandler = std::move(handler); }
    QTextBrowser *browser() const { return m_browser; }
    /// The height the text needs at the view's width.
    qreal contentHeight() const;

protected:
    void layoutSubviews() override;

private:
    QPointer<QTextBrowser> m_browser;
    QPointer<QTextDocument> m_shownDocument;
    platform::AttributedString m_text;
    std::function<void(const QUrl &)> m_linkHandler;
};

/// The consent dialog of the launch: the app's icon and name, the consent text with its links to the terms
/// and the privacy policy, and the button that accepts. Accepting switches measurement on, signs in to the
/// backend and stores the consent; a failure shows the error alert, after which the consent step starts
/// again. Main thread only.
class ConsentModalViewController : public ModalViewController
{
public:
    UIK_CLASS_NAME("ConsentModalViewController")

    using Completion = std::function<void()>;

    /// The consent step: the completion runs once consent is known to be given, at once when a stored
    /// consent covers the current terms.
    static void showWithCompletionHandler(Completion completion);
    /// Shows the dialog over the main window's root, with no close button.
    static std::shared_ptr<ConsentModalViewController> showModalWithCompletionHandler(Completion completion);
    /// The dialog's text: the localized consent text, plain, with its two placeholders replaced by the
    /// link texts, each a link when its address is not empty.
    static platform::AttributedString consentText(const QString &termsOfServiceUrl,
                                                  const QString &privacyPolicyUrl);

    /// The consent button's action.
    void accept();
    /// Shows the error alert; when it is closed, the consent step starts again.
    void showError(const platform::Error &error);

    const Completion &completionHandler() const { return m_completionHandler; }
    void setCompletionHandler(Completion completion) { m_completionHandler = std::move(completion); }

    uik::UIView *nameAndIconView() { return loaded().m_nameAndIconView; }
    uik::UIImageView *iconImageView() { return loaded().m_iconImageView; }
    uik::UILabel *nameLabel() { return loaded().m_nameLabel; }
    ConsentTextView *textView() { return loaded().m_textView; }
    uik::UIButton *consentButton() { return loaded().m_consentButton; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    ConsentModalViewController &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }

    uik::UIView *m_nameAndIconView = nullptr;
    uik::UIImageView *m_iconImageView = nullptr;
    uik::UILabel *m_nameLabel = nullptr;
    ConsentTextView *m_textView = nullptr;
    uik::UIButton *m_consentButton = nullptr;
    Completion m_completionHandler;
};

/// Registers "ConsentModalViewController" in the storyboard.
void registerConsentScene(const std::shared_ptr<uik::UIStoryboard> &storyboard);

} // namespace velmorant
