#pragma once

#include "control/commandtable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// One row of a command's parameter list, as the operator sees and edits it.
struct ParameterRow {
    int slot = 0;
    CommandParameter::Kind kind = CommandParameter::Unknown;
    QString description; // English; shown through the language table
    QString value;
    QString minimumText;
    QString maximumText;
    QStringList choices; // a list's items, in order
};

// The rows of a command's present parameters, in slot order; dates are shown in
// dateFormat (a date display format).
QList<ParameterRow> parameterRows(const CommandDefinition& command, int dateFormat);

// Decides whether an edited value may stand, asking the operator where a value is
// doubtful. ask shows a message box (English text, message box flags) and returns
// the button pressed.
class CommandValueCheck {
public:
    using Ask = std::function<int(const QString& text, unsigned flags)>;

    CommandValueCheck(int dateFormat, Ask ask) : m_dateFormat(dateFormat), m_ask(std::move(ask)) {}

    // The text typed (or chosen) for a parameter whose row shows the given bound texts.
    // A refused value has been told to the operator already.
    bool check(const CommandParameter& parameter, const QString& text, const QString& minimumText,
               const QString& maximumText) const;

private:
    enum Verdict { Accepted, Refused, RefusedAndTold };
    Verdict checkInteger(const CommandParameter& parameter, const QString& text) const;
    Verdict checkDate(const CommandParameter& parameter, const QString& text,
                      const QString& minimumText, const QString& maximumText) const;

    int m_dateFormat;
    Ask m_ask;
};

// The execute request (600) for the command at index: the index, then slot and value
// of every row from top to bottom. Dates go as compact dates and a list as the text of
// its choice; a date that does not read in the display format goes as its default.
QByteArray executeRequest(int index, const CommandDefinition& command,
                          const QList<ParameterRow>& rows, int dateFormat);
// The execute request for a command by its name (outlet switching, the scheduler).
QByteArray executeRequest(const QString& commandName);
