#pragma once

// A home of the test's own, for the real program a test starts and for a
// benchmark's own process, so that neither reads or writes the files of
// whoever runs it. (CTest also starts every test in one: private_home.sh.)

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace pelmora::testing {

// The environment given, with HOME, the config folder and the data folder
// in home: Orvane.ini lands in home itself, the records in home/data.
inline QProcessEnvironment PrivateHome(const QString& home,
                                       QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    env.insert("XDG_CACHE_HOME", home + "/cache");
    env.insert("XDG_STATE_HOME", home + "/state");
    return env;
}

// This process's HOME and XDG folders in a temporary folder while it lives.
class ScopedPrivateHome {
public:
    ScopedPrivateHome()
    {
        const QProcessEnvironment env = PrivateHome(dir_.path(), {});
        for (const QString& name : env.keys()) {
            saved_.emplace_back(name.toLocal8Bit(), qgetenv(name.toLocal8Bit().constData()));
            qputenv(name.toLocal8Bit().constData(), env.value(name).toLocal8Bit());
        }
    }
    ~ScopedPrivateHome()
    {
        for (const auto& [name, value] : saved_)
            qputenv(name.constData(), value);
    }
    ScopedPrivateHome(const ScopedPrivateHome&) = delete;
    ScopedPrivateHome& operator=(const ScopedPrivateHome&) = delete;
    QString path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
    std::vector<std::pair<QByteArray, QByteArray>> saved_;
};

#ifdef PELMORA_EXECUTABLE
// Starts the real program (or a copy of it at program) with env, which
// PrivateHome has made.
inline void StartRealGame(QProcess& game, const QProcessEnvironment& env, const QStringList& arguments = {},
                          const QString& program = QStringLiteral(PELMORA_EXECUTABLE))
{
    game.setProcessEnvironment(env);
    game.start(program, arguments);
}
#endif

} // namespace pelmora::testing
