#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The choice of the two recipients to page, as "Setup Paging" keeps it: both combos'
// entries (sorted, "(None)" on top, a name chosen in one combo missing from the other),
// the choices, and which combo had the focus last.
class PagingChoices {
public:
    // `none` is the translated "(None)".
    explicit PagingChoices(QString none);

    // An answer (1120): the engine's choices are taken until the operator chooses here
    // (or the recipient editor hands back a new recipient 1); then answers keep the
    // operator's. So an answer meant for an earlier request cannot fix the choices.
    void takeAnswer(const QString& recipient1, const QString& recipient2, const QStringList& names);

    // The operator chose in combo 1 or 2; an unknown name counts as "(None)".
    void choose1(const QString& name);
    void choose2(const QString& name);

    // Combo 1 or 2 got the focus; the recipient editor opens with its recipient.
    void setLastFocused(int combo) { m_lastFocused = combo == 2 ? 2 : 1; }
    const QString& editorRecipient() const { return m_lastFocused == 2 ? m_choice2 : m_choice1; }

    // The recipient editor closed. `before` are the choices when it opened (answers
    // that arrived meanwhile may have changed them); `added` is the name of the recipient
    // it added last, or empty. With no recipient chosen, the added one becomes recipient 1.
    struct Choices {
        QString choice1;
        QString choice2;
    };
    Choices choices() const { return {m_choice1, m_choice2}; }
    void editorClosed(const Choices& before, const QString& added);

    const QStringList& combo1() const { return m_combo1; }
    const QStringList& combo2() const { return m_combo2; }
    const QString& choice1() const { return m_choice1; }
    const QString& choice2() const { return m_choice2; }

    // 1122 with the two choices, "(None)" sent empty.
    QByteArray setMessage() const;

private:
    void fill();
    bool isNone(const QString& choice) const;

    QString m_none;
    QStringList m_names;
    QStringList m_combo1;
    QStringList m_combo2;
    QString m_choice1;
    QString m_choice2;
    int m_lastFocused = 1;
    bool m_chosenHere = false;
};
