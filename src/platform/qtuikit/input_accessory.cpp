#include "input_accessory.h"

#include "ui_view.h"
#include "ui_window.h"

namespace velmorant::platform::uik {

InputAccessory::InputAccessory(QWidget &control)
    : m_control(control)
{
}

InputAccessory::~InputAccessory()
{
    // Once shown, the view is a child of the window, which may have gone before the control.
    delete m_view.data();
}

void InputAccessory::setView(UIView *view, bool editing)
{
    if (view == m_view)
        return;
    delete m_view.data();
    m_view = view;
    if (!m_view)
        return;
    m_view->setHidden(true);
    if (editing)
        editingBegan();
}

void InputAccessory::editingBegan()
{
    if (!m_view)
        return;
    // The app's window (the control may sit in a pop-up, a layer of it): the bar shows over what is edited.
    QWidget *window = UIWindow::containing(&m_control);
    if (!window)
        window = m_control.window();
    if (window == &m_control)
        return; // a control on no window has nowhere to show it
    m_window = window;
    if (auto *view = qobject_cast<UIView *>(window)) {
        view->addSubview(m_view);
    } else {
        m_view->setParent(window);
        m_view->raise();
    }
    place();
    // Along the bottom edge as the window changes its size.
    m_view->setAutoresizingMask(UIView::flexibleWidth | UIView::flexibleTopMargin);
    m_view->setHidden(false);
}

void InputAccessory::editingEnded()
{
    // Hidden where it is: the tap that ends the editing may be one of its own items, still being handled.
    if (m_view)
        m_view->setHidden(true);
}

void InputAccessory::place()
{
    if (!m_view || !m_window)
        return;
    const auto *window = qobject_cast<UIView *>(m_window.data());
    const QSizeF size = window ? window->bounds().size() : QSizeF(m_window->size());
    const qreal height = m_view->frame().height();
    m_view->setFrame(QRectF(0, size.height() - height, size.width(), height));
}

} // namespace velmorant::platform::uik
