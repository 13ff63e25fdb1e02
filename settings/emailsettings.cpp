/*
 * Handles both directions of the engine's three-field e-mail text. parseEmailAnswer reads server,
 * "To" and "From" into EmailSettings. checkEmailSettings reports the first field OK must refuse.
 * emailSetMessage writes the fields back as 1302, with the default "From" sent as an empty field.
 */
#include "settings/emailsettings.h"

#include "shell/languagetable.h"
#include "wire/fieldreader.h"

std::optional<EmailSettings> parseEmailAnswer(std::string_view rest)
{
    wire::FieldReader reader(rest);
    const std::optional<std::string_view> server = reader.field();
    // Each field is read only when the one before it was found, so text with fewer than two fields
    // gives nothing.
    const std::optional<std::string_view> to = server ? reader.field() : std::nullopt;
    if (!to)
        return std::nullopt;
    EmailSettings settings;
    settings.mailServer = SettingsText::shown(*server, EmailSettings::kMaxLength);
    settings.to = SettingsText::shown(*to, EmailSettings::kMaxLength);
    // The last field may run to the end of the text; when it is missing or empty, the default
    // "From" set by EmailSettings stays.
    const std::string_view from = reader.field(wire::FieldReader::LastMayEnd).value_or("");
    if (!from.empty())
        settings.from = SettingsText::shown(from, EmailSettings::kMaxLength);
    return settings;
}

std::optional<InputProblem> checkEmailSettings(const EmailSettings& settings)
{
    if (settings.mailServer.isEmpty())
        return InputProblem{EmailSettings::kMailServerId,
                            GW_TEXT("Error: A mail server must be specified.")};
    if (settings.to.isEmpty())
        return InputProblem{EmailSettings::kToId,
                            GW_TEXT("Error: An email address must be specified.")};
    return std::nullopt;
}

QByteArray emailSetMessage(const EmailSettings& settings)
{
    // A "From" equal to the default is sent empty; server "m", "To" "t" and the default "From"
    // give "1302,m,t,".
    const QString from = settings.from == EmailSettings::defaultFrom() ? QString() : settings.from;
    return "1302," + SettingsText::sent(settings.mailServer) + ',' +
           SettingsText::sent(settings.to) + ',' + SettingsText::sent(from);
}
