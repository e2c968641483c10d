// The yardstick: a minimal Qt 6 Widgets program with a 512 x 319 main window
// and a menu bar, nothing else.
//   --resizable    the drawing area may grow past 512 x 319 (for a drag)
//   --full-screen  starts full screen

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.menuBar()->addMenu(QStringLiteral("&Game"))->addAction(QStringLiteral("E&xit"), &window, &QWidget::close);
    auto* area = new QWidget;
    if (args.contains(QStringLiteral("--resizable"))) {
        area->setMinimumSize(512, 319);
        window.resize(512, 319 + window.menuBar()->sizeHint().height());
    } else {
        area->setFixedSize(512, 319);
    }
    window.setCentralWidget(area);
    if (args.contains(QStringLiteral("--full-screen")))
        window.setWindowState(Qt::WindowFullScreen);
    window.show();
    return app.exec();
}
