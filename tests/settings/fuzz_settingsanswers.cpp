// libFuzzer target of the settings dialogs' readers of engine answers (1300, 1350, 151):
// every input is read without a crash, what is shown stays within the edits' bounds, and
// what OK would send back keeps its number of fields.
#include "settings/emailsettings.h"
#include "settings/loggingsettings.h"
#include "settings/snmpsettings.h"

#include <cstdlib>
#include <string_view>

namespace {

void expect(bool condition)
{
    if (!condition)
        std::abort();
}

bool sendable(const QByteArray& message, int commas)
{
    return message.count(',') == commas && !message.contains('|');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (const std::optional<EmailSettings> email = parseEmailAnswer(rest)) {
        for (const QString* text : {&email->mailServer, &email->to, &email->from})
            expect(text->size() <= EmailSettings::kMaxLength);
        expect(sendable(emailSetMessage(*email), 3));
    }
    if (const std::optional<SnmpSettings> snmp = parseSnmpAnswer(rest)) {
        for (const SnmpEntry& entry : snmp->entries) {
            expect(entry.destination.size() <= SnmpSettings::kMaxLength);
            expect(entry.community.size() <= SnmpSettings::kMaxLength);
            expect(!entry.port.isEmpty() && entry.port.size() <= SnmpSettings::kMaxPortDigits);
        }
        checkSnmpSettings(*snmp);
        expect(sendable(snmpSetMessage(*snmp), 12));
    }
    if (const std::optional<LoggingSettings> logging = parseLoggingAnswer(rest)) {
        expect(logging->intervalPosition >= LoggingSettings::kFirstPosition &&
               logging->intervalPosition <= LoggingSettings::kLastPosition);
        expect(logging->server.size() <= LoggingSettings::kMaxServerLength);
        expect(sendable(loggingSetMessage(*logging), 5));
    }
    return 0;
}
