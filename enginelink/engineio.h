#pragma once

#include <string_view>

class EngineConnection;

// Where requests to the engine leave the console: every page and dialog sends through
// the one send operation, which goes to the process's engine link.
namespace enginelink {

// The link of the process (the console has one); none drops every request.
void setCurrentLink(EngineConnection* link);
EngineConnection* currentLink();

// Sends one request (without its "||") through the current link: the characters
// written or -1 (see EngineConnection::sendRequest).
int sendRequest(std::string_view message);

} // namespace enginelink
