// The yardstick: a minimal Qt 6 Widgets program with a 512 x 319 main window
// and a menu bar, nothing else.

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    window.menuBar()->addMenu(QStringLiteral("&Game"))->addAction(QStringLiteral("E&xit"), &window, &QWidget::close);
    auto* area = new QWidget;
    area->setFixedSize(512, 319);
    window.setCentralWidget(area);
    window.show();
    return app.exec();
}
