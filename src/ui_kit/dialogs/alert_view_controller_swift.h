#pragma once

#include "core/config/remote_configuration.h"
#include "modal_view_controller_swift.h"
#include "platform/foundation/error.h"
#include "platform/qtuikit/ui_control.h"
#include "platform/qtuikit/ui_text_view.h"
#include "ui_kit/controls/styled_button.h"
#include "ui_kit/controls/styled_label.h"

#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace velmorant {

/// The newer alert: a pop-up with an optional image and title, a text and one button. It always takes the
/// place of the pop-up on display. Main thread only.
class AlertViewControllerSwift : public ModalViewControllerSwift
{
public:
    UIK_CLASS_NAME("AlertViewControllerSwift")

    /// The alert classes `show` can make, by their scene.
    enum class AlertClass { alert, alertImage };
    static QString sceneIdentifier(AlertClass alertClass);

    AlertViewControllerSwift();

    /// Makes the alert of that class from "MainStoryboard", shows it and answers it (none when the storyboard
    /// has no such scene). With a button handler the button runs it and the alert gets a close button.
    /// `prepare` gets the filled alert before it is shown, so that a look it gives is what the panel is
    /// sized for.
    static std::shared_ptr<AlertViewControllerSwift>
    show(const QString &text, const std::optional<QString> &title = std::nullopt,
         const std::optional<uik::UIImage> &image = std::nullopt,
         const std::optional<QString> &viewEventName = std::nullopt,
         const std::optional<QVariantMap> &viewEventParameters = std::nullopt,
         std::function<void()> buttonHandler = {}, std::function<void()> dismissionHandler = {},
         AlertClass alertClass = AlertClass::alert,
         const std::function<void(AlertViewControllerSwift &)> &prepare = {});
    /// Counts the error and shows the error alert; for a revoked login (code 89 or 401) its dismissal signs
    /// out instead of running the given handler.
    static void showError(const platform::Error &error, const std::optional<QString> &source = std::nullopt,
                          const std::optional<QString> &title = std::nullopt,
                          const std::optional<QString> &buttonTitle = std::nullopt,
                          std::function<void()> dismissionHandler = {},
                          AlertClass alertClass = AlertClass::alert);
    /// The text shown for an error.
    static QString getErrorMessage(const platform::Error &error);
    /// The configuration "showErrorDescription" is read from; the app's shared one by default.
    static void setConfiguration(std::shared_ptr<RemoteConfiguration> configuration);

    /// The button's action: the handler when there is one (the alert stays, its dismission handler is
    /// dropped), otherwise the alert goes.
    void doAction();

    /// The parts a caller may adjust after `show`; the title and the button take the app's styles.
    uik::UIImageView *imageView() { return loaded().m_imageView; }
    StyledLabel *titleLabel() { return loaded().m_titleLabel; }
    uik::UILabel *textLabel() { return loaded().m_textLabel; }
    /// An address under the text (of a page, a mail box), shown whole on the lines it needs, to be selected
    /// and copied; hidden until `setAddress`.
    uik::UITextView *addressView() { return loaded().m_addressView; }
    void setAddress(const QString &address);
    StyledButton *button() { return loaded().m_button; }

    const std::function<void()> &buttonHandler() const { return m_buttonHandler; }
    void setButtonHandler(std::function<void()> handler);
    std::optional<QString> getViewEventName() override
    {
        return m_viewEventName ? m_viewEventName : BaseViewControllerSwift::getViewEventName();
    }
    std::optional<QVariantMap> getViewEventParameters() override { return m_viewEventParameters; }
    std::optional<QString> viewEventName() const { return m_viewEventName; }
    void setViewEventName(std::optional<QString> name) { m_viewEventName = std::move(name); }
    std::optional<QVariantMap> viewEventParameters() const { return m_viewEventParameters; }
    void setViewEventParameters(std::optional<QVariantMap> parameters)
    {
        m_viewEventParameters = std::move(parameters);
    }

    QSizeF preferredPanelSize(const QSizeF &room) override;

    /// For a picture darkened over its lower `shadedShare` (0 to 1 of its height) to carry light text: the
    /// text and the button lie within that part of the picture and the title just above them, instead of
    /// below the picture, which fills its area and grows to hold them. None: the usual layout, as without a
    /// picture.
    void setContentOverImage(std::optional<qreal> shadedShare);
    std::optional<qreal> contentOverImage() const { return m_contentOverImage; }

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    /// The height of the image area when an image is shown.
    virtual qreal imageHeight() const { return 96; }

private:
    AlertViewControllerSwift &loaded()
    {
        loadViewIfNeeded();
        return *this;
    }
    /// Return presses the button; Escape too while the button closes the alert (it has no handler).
    void declareButtonKeys();
    void layoutContent(qreal width);
    qreal contentHeight(qreal width) const;
    bool laysContentOverImage() const;
    /// The height of the picture that holds the title, the text and the button.
    qreal overlaidImageHeight(qreal width) const;
    void layoutContentOverImage(qreal width);

    uik::UIView *m_content = nullptr;
    uik::UIImageView *m_imageView = nullptr;
    StyledLabel *m_titleLabel = nullptr;
    uik::UILabel *m_textLabel = nullptr;
    uik::UITextView *m_addressView = nullptr;
    StyledButton *m_button = nullptr;
    std::optional<qreal> m_contentOverImage;
    std::function<void()> m_buttonHandler;
    std::optional<QString> m_viewEventName;
    std::optional<QVariantMap> m_viewEventParameters;
};

/// The alert with a large picture; its own scene, no behaviour of its own.
class AlertImageViewController : public AlertViewControllerSwift
{
public:
    UIK_CLASS_NAME("AlertImageViewController")

protected:
    qreal imageHeight() const override { return 220; }
};

} // namespace velmorant
