/*
 * Keeps the two paging recipient combos consistent with each other and with the engine's name
 * list. Answers, operator choices and the recipient editor's result update the stored names or
 * choices, then fill rebuilds both combos and resolves the choices against them. Once the operator
 * has chosen here, answers only replace the names.
 */
#include "settings/pagingchoices.h"

#include "settings/settingstext.h"

#include <QSet>

#include <algorithm>

namespace {

void removeName(QStringList& combo, const QString& name)
{
    combo.removeIf(
        [&](const QString& entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
}

// The entry of a combo that stands for a name, or empty.
QString entryFor(const QStringList& combo, const QString& name)
{
    // Returns the combo's own spelling: with the entry "bob", the name "BOB" gives "bob".
    for (const QString& entry : combo) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return entry;
    }
    return {};
}

} // namespace

PagingChoices::PagingChoices(QString none)
    : m_none(std::move(none)), m_combo1{m_none}, m_combo2{m_none}, m_choice1(m_none),
      m_choice2(m_none)
{}

bool PagingChoices::isNone(const QString& choice) const
{
    return choice.isEmpty() || choice == m_none;
}

void PagingChoices::takeAnswer(const QString& recipient1, const QString& recipient2,
                               const QStringList& names)
{
    m_names = names;
    if (!m_chosenHere) {
        m_choice1 = recipient1;
        m_choice2 = recipient2;
    }
    fill();
}

void PagingChoices::choose1(const QString& name)
{
    m_choice1 = name;
    m_chosenHere = true;
    fill();
}

void PagingChoices::choose2(const QString& name)
{
    m_choice2 = name;
    m_chosenHere = true;
    fill();
}

void PagingChoices::editorClosed(const Choices& before, const QString& added)
{
    // Answers that arrived while the editor was open may have replaced the choices; the ones seen
    // when it opened are restored.
    m_choice1 = before.choice1;
    m_choice2 = before.choice2;
    if (isNone(m_choice1) && isNone(m_choice2) && !isNone(added)) {
        m_choice1 = added;
        m_chosenHere = true;
        // A name in neither combo is added to the names so that fill keeps it as the choice.
        if (entryFor(m_combo1, added).isEmpty() && entryFor(m_combo2, added).isEmpty())
            m_names << added;
    }
    fill();
}

void PagingChoices::fill()
{
    QStringList entries;
    QSet<QString> seen;
    for (const QString& name : std::as_const(m_names)) {
        // The first spelling of a name wins; later ones differing only in case are dropped.
        if (!name.isEmpty() && !seen.contains(name.toCaseFolded())) {
            seen.insert(name.toCaseFolded());
            entries << name;
        }
    }
    std::sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    m_combo1 = entries;
    m_combo2 = entries;

    // A choice missing from the list resolves to empty and so to "(None)"; a choice 2 equal to
    // choice 1, regardless of case, is dropped.
    m_choice1 = isNone(m_choice1) ? QString() : entryFor(m_combo1, m_choice1);
    m_choice2 = isNone(m_choice2) || m_choice2.compare(m_choice1, Qt::CaseInsensitive) == 0
                    ? QString()
                    : entryFor(m_combo2, m_choice2);
    // Example: entries {Amy, Bob} with choices Amy and Bob give combo 1 {(None), Amy} and combo 2
    // {(None), Bob}.
    if (!m_choice1.isEmpty())
        removeName(m_combo2, m_choice1);
    if (!m_choice2.isEmpty())
        removeName(m_combo1, m_choice2);

    m_combo1.prepend(m_none);
    m_combo2.prepend(m_none);
    if (m_choice1.isEmpty())
        m_choice1 = m_none;
    if (m_choice2.isEmpty())
        m_choice2 = m_none;
}

QByteArray PagingChoices::setMessage() const
{
    const auto sent = [this](const QString& choice) {
        return isNone(choice) ? QByteArray() : SettingsText::sent(choice);
    };
    // Example: choices Amy and "(None)" give "1122,Amy,".
    return "1122," + sent(m_choice1) + ',' + sent(m_choice2);
}
