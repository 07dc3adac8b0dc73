#pragma once

#include "attributed_text.h"
#include "ui_font.h"
#include "ui_image.h"
#include "ui_view.h"

#include <QPointer>
#include <functional>
#include <map>
#include <optional>

namespace velmorant::platform::uik {

/// A view that sends actions for touch and value events. An action added with an owner runs only while
/// the owner lives; actions of a control go with it. Main thread only.
class UIControl : public UIView
{
    Q_OBJECT
public:
    enum Event : unsigned {
        touchDown = 1u << 0,
        touchUpInside = 1u << 6,
        touchUpOutside = 1u << 7,
        valueChanged = 1u << 12,
        primaryActionTriggered = 1u << 13,
        editingDidBegin = 1u << 16,
        editingChanged = 1u << 17,
        editingDidEnd = 1u << 18,
        editingDidEndOnExit = 1u << 19,
        allEvents = 0xFFFFFFFFu,
    };
    enum State : unsigned { normal = 0, highlighted = 1, disabled = 2, selected = 4 };
    using Action = std::function<void(UIControl &sender)>;
    using ActionId = quint64;

    explicit UIControl(const QRectF &frame = {}, QWidget *parent = nullptr);

    ActionId addAction(unsigned events, Action action, const QObject *owner = nullptr);
    ActionId addAction(unsigned events, Action action, std::weak_ptr<const void> owner);
    void removeAction(ActionId id);
    void removeAllActions();
    std::size_t actionCount() const { return m_actions.size(); }
    /// Runs the actions registered for any of the events, in the order they were added.
    void sendActions(unsigned events);
    /// Sends what a completed tap sends, for a key that stands for the tap.
    void sendTapActions() { tapped(); }
    /// Whether an action is registered for any of the events (whose owner may have gone since).
    bool hasActions(unsigned events) const;

    bool isControlEnabled() const { return isEnabled(); }
    /// Virtual, so that a control whose look follows its state changes it however its owner holds it.
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    unsigned state() const;
    void touchesCancelled() override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    /// The event a completed tap sends besides touchUpInside (a switch: valueChanged).
    virtual void tapped();
    /// A touch that begins here inside a scroll view's content and moves further than a tap would is the
    /// scroll view's: the control lets it go unhighlighted, and the moves and the release go on to the
    /// scroll view, so that a drag that starts on a control still scrolls.
    bool event(QEvent *event) override;

private:
    struct Entry
    {
        ActionId id;
        unsigned events;
        Action action;
        QPointer<const QObject> qOwner;
        std::weak_ptr<const void> owner;
        enum class OwnerKind { none, qobject, shared } ownerKind = OwnerKind::none;
    };
    std::vector<Entry> m_actions;
    ActionId m_nextId = 1;
    bool m_selected = false;
    bool m_highlighted = false;
    enum class Touch { none, tracking, handedOver } m_touch = Touch::none;
    QPointF m_touchStart;
};

/// A label: plain text (never read as markup), or attributed text whose runs set their own font, colour and
/// weight over the label's; with font, colour, alignment and line count. Either text shows the whole lines
/// the label holds, the last one ending with an ellipsis when text is left over.
class UILabel : public UIView
{
    Q_OBJECT
public:
    explicit UILabel(const QRectF &frame = {}, QWidget *parent = nullptr);

    /// The text shown, also when it came as attributed text.
    QString text() const { return m_text; }
    /// Shows the text in the label's font and colour; replaces attributed text.
    void setText(const QString &text);
    UIFont font() const { return m_font; }
    void setFont(const UIFont &font);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor &color);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setAdjustsFontSizeToFitWidth(bool adjusts)
    {
        m_adjusts = adjusts;
        update();
    }

    QSizeF intrinsicContentSize() const override;
    QSizeF sizeThatFits(const QSizeF &size) const override;

    /// Attributed text: none while the label shows plain text.
    const std::optional<AttributedText> &attributedText() const { return m_attributed; }
    /// Shows the runs; what they leave unset takes the label's font and colour. None empties the label.
    void setAttributedText(std::optional<AttributedText> text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textFlags() const;
    QString m_text;
    UIFont m_font;
    QColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_lines = 1;
    bool m_adjusts = false;
    std::optional<AttributedText> m_attributed;
    QSizeF attributedSizeThatFits(const QSizeF &size) const;
    void paintAttributed(QPainter &painter) const;
};

enum class ContentMode { scaleToFill, scaleAspectFit, scaleAspectFill, center };

/// Shows an image, scaled as its content mode says; a template image takes the tint colour.
class UIImageView : public UIView
{
    Q_OBJECT
public:
    explicit UIImageView(const QRectF &frame = {}, QWidget *parent = nullptr);
    explicit UIImageView(const UIImage &image, QWidget *parent = nullptr);

    std::optional<UIImage> image() const { return m_image; }
    void setImage(std::optional<UIImage> image);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);
    QSizeF intrinsicContentSize() const override;
    /// Where the image is drawn, in the view's coordinates.
    QRectF imageRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<UIImage> m_image;
    ContentMode m_mode = ContentMode::scaleToFill;
};

/// A button with per-state title, title colour, image and background image, and UIKit's insets.
class UIButton : public UIControl
{
    Q_OBJECT
public:
    enum class ButtonType { custom, system };
    /// Which side of the title the image takes. Unspecified: the image on the left, as every button here
    /// is laid out; forced right-to-left: the image on the right, after the title.
    enum class SemanticContentAttribute { unspecified, forceLeftToRight, forceRightToLeft };

    explicit UIButton(ButtonType type = ButtonType::system, QWidget *parent = nullptr);

    ButtonType buttonType() const { return m_type; }
    /// The value for the current state: that state's, else the normal one.
    QString currentTitle() const;
    QColor currentTitleColor() const;
    std::optional<UIImage> currentImage() const;
    std::optional<UIImage> currentBackgroundImage() const;

    QString titleForState(unsigned state) const;
    void setTitle(const QString &title, unsigned state = normal);
    QColor titleColorForState(unsigned state) const;
    void setTitleColor(const QColor &color, unsigned state = normal);
    std::optional<UIImage> imageForState(unsigned state) const;
    void setImage(std::optional<UIImage> image, unsigned state = normal);
    std::optional<UIImage> backgroundImageForState(unsigned state) const;
    void setBackgroundImage(std::optional<UIImage> image, unsigned state = normal);

    UIFont titleFont() const { return m_font; }
    void setTitleFont(const UIFont &font);
    /// Whether a title wider than the room the insets and the image leave it is drawn in a smaller size
    /// of its font, as much smaller as it takes to fit (the title label's adjustsFontSizeToFitWidth).
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    /// The font the title is drawn in now: the title font, or its shrunken size.
    UIFont displayedTitleFont() const;
    EdgeInsets contentEdgeInsets() const { return m_contentInsets; }
    void setContentEdgeInsets(const EdgeInsets &insets);
    EdgeInsets titleEdgeInsets() const { return m_titleInsets; }
    void setTitleEdgeInsets(const EdgeInsets &insets);
    EdgeInsets imageEdgeInsets() const { return m_imageInsets; }
    void setImageEdgeInsets(const EdgeInsets &insets);
    SemanticContentAttribute semanticContentAttribute() const { return m_semanticContentAttribute; }
    void setSemanticContentAttribute(SemanticContentAttribute attribute);

    /// The keys of a desktop dialog that press the button while its screen is in front (see
    /// dialog_keys.h): Return for its default button, Escape for its close or Cancel button, both for an
    /// only button that closes it.
    enum KeyEquivalent : unsigned { noKey = 0, returnKey = 1u << 0, escapeKey = 1u << 1 };
    unsigned keyEquivalents() const { return m_keyEquivalents; }
    void setKeyEquivalents(unsigned keys) { m_keyEquivalents = keys; }

    /// Where the title and the image are drawn, in the button's coordinates, after all insets.
    QRectF titleRect() const;
    QRectF imageRect() const;
    QSizeF titleSize() const;
    QSizeF imageSize() const;

    QSizeF intrinsicContentSize() const override;

    /// The opacity a disabled button draws what has no look of its own for the disabled state at.
    static constexpr qreal disabledOpacity = 0.45;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    /// A disabled button lies flat: its shadow would show through its faded ground and darken it again.
    bool castsShadow() const override { return isEnabled(); }

private:
    template<typename T>
    static std::optional<T> forState(const std::map<unsigned, T> &values, unsigned state);
    /// Whether the value for the state comes from one given for a disabled state.
    template<typename T> static bool hasDisabledValue(const std::map<unsigned, T> &values, unsigned state);
    bool imageTrailsTitle() const;
    QSizeF titleSize(const UIFont &font) const;

    ButtonType m_type;
    std::map<unsigned, QString> m_titles;
    std::map<unsigned, QColor> m_titleColors;
    std::map<unsigned, UIImage> m_images;
    std::map<unsigned, UIImage> m_backgrounds;
    UIFont m_font;
    bool m_adjustsFontSize = false;
    EdgeInsets m_contentInsets;
    EdgeInsets m_titleInsets;
    EdgeInsets m_imageInsets;
    SemanticContentAttribute m_semanticContentAttribute = SemanticContentAttribute::unspecified;
    unsigned m_keyEquivalents = noKey;
};

} // namespace velmorant::platform::uik
