#pragma once

// Environment variables set for one test and put back as they were afterwards.
#include <QByteArray>
#include <QtGlobal>

#include <map>
#include <optional>
#include <string>

namespace gwtest {

class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name.c_str(), *value);
            else
                qunsetenv(name.c_str());
        }
    }

    // A null value removes the variable.
    void set(const char* name, const char* value)
    {
        if (!m_saved.count(name))
            m_saved[name] =
                qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }

private:
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

} // namespace gwtest
