#pragma once

#include <QObject>

#include <initializer_list>

class QSocketNotifier;

namespace pelmora {

// Turns SIGTERM, SIGINT and SIGHUP into a Qt signal on the user-interface
// thread. The handler itself only writes one byte to a socket; everything
// else happens in the event loop.
class UnixSignals : public QObject {
    Q_OBJECT

public:
    explicit UnixSignals(std::initializer_list<int> signalNumbers, QObject* parent = nullptr);
    ~UnixSignals() override;

signals:
    void received(int signal);

private:
    void Drain();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace pelmora
