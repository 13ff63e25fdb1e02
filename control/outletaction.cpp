/*
 * Holds what the outlet action editor shows and returns. The constructor decodes a stored action,
 * delay and kind; the choose, edit and step methods change the state as the controls ask, and the
 * dialog redraws from it after each. Kind 'S' keeps seconds together with a scale position and
 * readout, kind '%' keeps a percentage and its text, and m_kindChosen records whether either kind
 * has been picked.
 */
#include "control/outletaction.h"

#include "control/delayscale.h"
#include "platform/system/decimal.h"

#include <algorithm>

OutletActionState::OutletActionState(const QString& action, int delay, const QString& kind)
{
    m_choice = action == QLatin1String("+")   ? TurnOn
               : action == QLatin1String("-") ? TurnOff
                                              : NoAction;
    // With a kind other than "S" or "%", the readout defaults to "1 Second" and no kind counts as
    // chosen.
    m_readout = DelayScale::secondsText(1);
    if (kind == QLatin1String("S")) {
        m_kind = 'S';
        m_kindChosen = true;
        // Example: 70 seconds gives position 4 and the readout "1 Min 10 Sec", while the exact
        // seconds are kept.
        m_seconds = std::max(0, delay);
        m_position = DelayScale::positionOf(m_seconds);
        m_readout = DelayScale::secondsText(m_seconds);
        // Zero seconds give an empty text, so the readout falls back to "1 Second" while m_seconds
        // stays 0.
        if (m_readout.isEmpty())
            m_readout = DelayScale::secondsText(1);
    } else if (kind == QLatin1String("%")) {
        m_kind = '%';
        m_kindChosen = true;
        m_percent = std::clamp(delay, 0, 100);
        m_percentText = QString::number(m_percent);
        m_readout = DelayScale::positionText(0, false);
    }
}

QString OutletActionState::action() const
{
    return m_choice == TurnOn    ? QStringLiteral("+")
           : m_choice == TurnOff ? QStringLiteral("-")
                                 : QString();
}

void OutletActionState::clampPercent(bool show)
{
    // Turning on allows 0 to 99, the other choices 1 to 100; for example 100 becomes 99 once
    // TurnOn is chosen.
    m_percent = m_choice == TurnOn ? std::clamp(m_percent, 0, 99) : std::clamp(m_percent, 1, 100);
    if (show)
        m_percentText = QString::number(m_percent);
}

void OutletActionState::chooseAction(Choice choice)
{
    m_choice = choice;
    if (choice == NoAction)
        return;
    // The first action chosen brings the time delay with it when no kind was picked.
    if (!m_kindChosen) {
        m_kindChosen = true;
        m_kind = 'S';
    }
    if (m_kind == '%')
        clampPercent(true);
}

void OutletActionState::chooseTimeDelay()
{
    m_kindChosen = true;
    m_kind = 'S';
}

void OutletActionState::chooseCapacityDelay()
{
    m_kindChosen = true;
    m_kind = '%';
    if (m_percentText.isEmpty())
        m_percentText = QStringLiteral("0");
    m_percent = platform::leadingInt(m_percentText);
    clampPercent(true);
}

void OutletActionState::percentEdited(const QString& text)
{
    // The field keeps at most three characters; the number is clamped but the text is left as
    // typed.
    m_percentText = text.left(3);
    m_percent = platform::leadingInt(m_percentText);
    clampPercent(false);
}

void OutletActionState::stepPercent(int step)
{
    // Stepping reads the text again and clamps to 0 to 100, not to the range of the chosen action.
    m_percent = std::clamp(platform::leadingInt(m_percentText) + step, 0, 100);
    m_percentText = QString::number(m_percent);
}

void OutletActionState::stepDelay(int step)
{
    const int position = m_position + step;
    // Stepping to or below the bottom gives position 0 with a delay of 1 second.
    if (position <= 0) {
        m_position = 0;
        m_seconds = 1;
        m_readout = DelayScale::secondsText(1);
        return;
    }
    // Example: position 4 stepped by 1 gives position 5, 75 seconds, read as "1 Min 15 Sec".
    m_position = std::min(position, DelayScale::kMaxPosition);
    m_seconds = DelayScale::secondsOf(m_position);
    m_readout = DelayScale::positionText(m_position);
}
