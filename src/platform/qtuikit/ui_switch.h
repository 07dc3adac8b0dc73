#pragma once

#include "ui_control.h"

namespace velmorant::platform::uik {

/// An on/off switch; a tap flips it and sends valueChanged.
class UISwitch : public UIControl
{
    Q_OBJECT
public:
    explicit UISwitch(QWidget *parent = nullptr);
    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    QColor onTintColor() const { return m_onTint; }
    void setOnTintColor(const QColor &color);
    QSizeF intrinsicContentSize() const override { return {51, 31}; }

protected:
    void tapped() override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_on = false;
    QColor m_onTint;
};

/// Segments of titles or images, one selected (or none: -1); a tap on a segment selects it and sends
/// valueChanged. An image is drawn in the segment's title colour unless it is meant to keep its own.
class UISegmentedControl : public UIControl
{
    Q_OBJECT
public:
    static constexpr int noSegment = -1;

    explicit UISegmentedControl(const QStringList &items = {}, QWidget *parent = nullptr);

    int numberOfSegments() const { return static_cast<int>(m_titles.size()); }
    QString titleForSegment(int index) const;
    void setTitle(const QString &title, int index);
    void insertSegment(const QString &title, int index);
    void insertSegment(const UIImage &image, int index);
    /// A segment with an image shows it instead of its title.
    std::optional<UIImage> imageForSegment(int index) const;
    void setImage(std::optional<UIImage> image, int index);
    void removeAllSegments();
    int selectedSegmentIndex() const { return m_selected; }
    virtual void setSelectedSegmentIndex(int index);
    bool isEnabledForSegment(int index) const;
    virtual void setEnabledForSegment(bool enabled, int index);
    QColor selectedSegmentTintColor() const { return m_selectedTint; }
    void setSelectedSegmentTintColor(const QColor &color);
    /// Title fonts and colours, normal and selected; invalid colours follow the tint.
    void setTitleAttributes(const UIFont &font, const QColor &normal, const QColor &selected);
    UIFont titleFont() const { return m_font; }
    QColor titleColor(bool selected) const;
    QSizeF intrinsicContentSize() const override;

    /// What a tap on the segment does.
    void tapSegment(int index);
    /// Where the segment lies, in the control's coordinates.
    QRectF segmentRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void tapped() override { }
    /// Draws the segment's image, or else its title, in the colour.
    void drawSegmentContent(QPainter &painter, int index, const QColor &color) const;

private:
    QStringList m_titles;
    std::vector<bool> m_enabled;
    std::vector<std::optional<UIImage>> m_images;
    int m_selected = noSegment;
    QColor m_selectedTint;
    UIFont m_font;
    QColor m_normalColor;
    QColor m_selectedColor;
};

/// A spinning indicator; it only spins on screen (the spin is drawing, not timing the app relies on).
class UIActivityIndicatorView : public UIView
{
    Q_OBJECT
public:
    enum class Style { medium, large };
    explicit UIActivityIndicatorView(Style style = Style::medium, QWidget *parent = nullptr);
    ~UIActivityIndicatorView() override;
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_animating; }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QSizeF intrinsicContentSize() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    Style m_style;
    bool m_animating = false;
    bool m_hidesWhenStopped = true;
    QColor m_color = QColor(142, 142, 147);
    int m_step = 0;
    int m_timer = 0;
};

} // namespace velmorant::platform::uik
