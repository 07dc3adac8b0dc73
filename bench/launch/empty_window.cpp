// The launch benchmark's baseline: an empty QApplication showing one window of the app's size, reporting
// its first frame exactly as the app does.

#include "platform/app/first_frame_report.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Velmorant"));
    window.resize(375, 667);
    velmorant::platform::reportFirstFrameWhenAsked(&window);
    window.show();
    return QApplication::exec();
}
