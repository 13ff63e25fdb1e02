#pragma once

// A fresh installation tree for the component tests: files copied from the build's tree
// and programs of it run in separate processes, with the tree's own class registry.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace gwtest {

struct ProcessRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to its end (a minute at most); exit code -1 when it crashed or hung.
inline ProcessRun runProgram(const QString& program, const QStringList& args,
                             const QProcessEnvironment& env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

class ComponentTree {
public:
    ComponentTree() : m_dir(QString(qgetenv("GW_TEST_TMP")) + "/treeXXXXXX")
    {
        QDir().mkpath(m_dir.filePath("console"));
        QDir().mkpath(m_dir.filePath("ini"));
    }

    bool isValid() const { return m_dir.isValid(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // Copies a file of the build's installation tree to the same place in this one.
    bool copyFromBuild(const QString& file)
    {
        return QFile::copy(QString(GW_ROOT_DIR) + "/" + file, m_dir.filePath(file));
    }

    // Runs console/<program> of this tree; processes find the tree's own registry.
    ProcessRun run(const QString& program, const QStringList& args) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("GW_CLASS_REGISTRY");
        return runProgram(m_dir.filePath("console/" + program), args, env);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace gwtest
