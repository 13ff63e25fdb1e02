// libFuzzer target of the paging dialogs' readers of engine messages: a recipient's
// details (1110) and the paging settings (1120), the latter filled into both combos.
// Every input is read within the limits, and no name is offered in both combos while
// chosen in one.
#include "settings/pagingchoices.h"
#include "settings/pagingrecipient.h"

#include <cstdlib>
#include <string_view>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

void checkCombos(const PagingChoices& choices, const QString& none)
{
    for (const QStringList* combo : {&choices.combo1(), &choices.combo2()}) {
        require(!combo->isEmpty() && combo->first() == none);
        require(combo->size() <= 2 + paging::kMaxRecipients);
    }
    require(choices.combo1().contains(choices.choice1()));
    require(choices.combo2().contains(choices.choice2()));
    if (choices.choice1() != none)
        require(!choices.combo2().contains(choices.choice1(), Qt::CaseInsensitive));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (const auto r = paging::parseRecipient(rest)) {
        require(!r->name.isEmpty() && r->name.size() <= paging::kMaxName);
        require(r->pager.size() <= paging::kMaxPager && r->pin.size() <= paging::kMaxPin);
        require(r->pinDelay >= 0 && r->pinDelay <= paging::kLastDelayPosition);
        require(r->messageDelay >= 0 && r->messageDelay <= paging::kLastDelayPosition);
    }
    const paging::PagingSettings s = paging::parsePagingSettings(rest);
    require(s.names.size() <= paging::kMaxRecipients);
    for (const QString& name : s.names)
        require(!name.isEmpty() && name.size() <= paging::kMaxName);
    const QString none = QStringLiteral("(None)");
    PagingChoices choices(none);
    choices.takeAnswer(s.recipient1, s.recipient2, s.names);
    checkCombos(choices, none);
    choices.editorClosed({none, none}, s.recipient2);
    checkCombos(choices, none);
    return 0;
}
