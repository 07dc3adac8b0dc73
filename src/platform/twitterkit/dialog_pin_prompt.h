#pragma once

#include "pin_prompt.h"

#include <QPointer>

class QInputDialog;

namespace velmorant::platform {

/// The PIN prompt of the desktop app: a small window-modal input dialog.
class DialogPinPrompt final : public PinPrompt
{
public:
    ~DialogPinPrompt() override;

    void requestPin(const QUrl &authorizeUrl, Answer answer) override;
    void dismiss() override;

private:
    QPointer<QInputDialog> m_dialog;
};

} // namespace velmorant::platform
