#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The schedule of the periodic check, as section "WebUpdate" of the console settings
// file keeps it.
struct WebUpdateSchedule {
    enum Frequency { None = 0, Weekly = 1, Monthly = 2, Quarterly = 3 };

    bool enabled = false;
    int frequency = None;
    QString lastCheckDate = QStringLiteral("Never"); // "MM/DD/YYYY" or "Never"

    bool operator==(const WebUpdateSchedule&) const = default;

    // "%2.2d/%2.2d/%4.4d": month, day, year.
    static QString dateText(const QDate& date);
    // The last check date as a date: a text of exactly 10 characters is read as
    // MM/DD/YYYY, anything else counts as 01/01/1970.
    static QDate lastCheckDay(const QString& text);

    // Whether the periodic check is due at `now`.
    bool isDue(const QDateTime& now) const;
};

// Reads and writes the web update keys of the console settings file. A read-only file
// (the shipped one of a console that cannot keep its own) is read and never written.
class WebUpdateSettings {
public:
    static constexpr const char* kSection = "WebUpdate";

    explicit WebUpdateSettings(QString path, bool readOnly = false)
        : m_path(std::move(path)), m_readOnly(readOnly)
    {}

    WebUpdateSchedule read() const;
    // The update server's address as the operator set it; empty by default.
    QString baseUrl() const;

    bool saveLastCheckDate(const QString& date);
    // "Check Enabled" and "Check Frequency", together.
    bool saveSchedule(const WebUpdateSchedule& schedule);

private:
    QString m_path;
    bool m_readOnly = false;
};
