/*
 * Supplies the dialogs' shared building blocks. Two view classes hand off their layout, one to an
 * owner's callback and one to its first subview. The rest are factories that return new labels,
 * text views and buttons, not yet added to any view, styled with dialog_look's fonts and palette.
 */
#include "dialog_parts.h"

#include "dialog_look.h"

namespace velmorant::dialog_parts {

void ContentView::layoutSubviews()
{
    // Without a callback the pass does nothing, and the subviews stay where they were.
    if (layout)
        layout(bounds().width());
}

void FillingView::layoutSubviews()
{
    // Only the first subview is sized; any others keep their frames, and a view with no subviews
    // is left alone.
    const auto views = subviews();
    if (!views.empty())
        views.front()->setFrame(bounds());
}

uik::UILabel *titleLabel()
{
    auto *label = new uik::UILabel();
    label->setFont(dialog_look::font(QStringLiteral("HelveticaNeue-CondensedBold"), 21));
    label->setTextColor(dialog_look::paletteColor(QStringLiteral("PrimaryVariant")));
    label->setTextAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    return label;
}

uik::UILabel *textLabel()
{
    auto *label = new uik::UILabel();
    label->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 17));
    label->setTextColor(dialog_look::paletteColor(QStringLiteral("OnBackground")));
    label->setTextAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    return label;
}

uik::UITextView *addressView()
{
    auto *view = new uik::UITextView();
    view->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), 14));
    view->setTextColor(dialog_look::paletteColor(QStringLiteral("OnBackground")));
    view->setTextAlignment(Qt::AlignCenter);
    // The view is read-only and does not scroll, so the text can be selected but never changed.
    view->setEditable(false);
    view->setScrollEnabled(false);
    view->setTextContainerInset(uik::EdgeInsets {4, 0, 4, 0});
    return view;
}

uik::UILabel *darkPanelLabel(qreal fontSize)
{
    auto *label = new uik::UILabel();
    label->setFont(dialog_look::font(QStringLiteral("HelveticaNeue"), fontSize));
    label->setTextColor(Qt::white);
    label->setTextAlignment(Qt::AlignCenter);
    label->setNumberOfLines(0);
    return label;
}

uik::UIButton *primaryButton(qreal height)
{
    auto *button = new uik::UIButton(uik::UIButton::ButtonType::custom);
    button->setTitleFont(dialog_look::font(QStringLiteral("HelveticaNeue-Bold"), 17));
    button->setTitleColor(dialog_look::paletteColor(QStringLiteral("OnPrimary")));
    button->setBackgroundColor(dialog_look::paletteColor(QStringLiteral("Primary")));
    // Half the height gives fully round ends only if the caller sets the button's frame to that
    // same height. setNeedsDisplay redraws it with the new corner.
    button->layer().cornerRadius = height / 2;
    button->setNeedsDisplay();
    // The main action is the pop-up's default button.
    button->setKeyEquivalents(uik::UIButton::returnKey);
    return button;
}

} // namespace velmorant::dialog_parts
