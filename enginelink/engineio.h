#pragma once

#include "wire/receivebuffer.h"

#include <functional>
#include <string_view>

class CClientSocket;

// Where engine messages go in and out of the console.
//
// In: the one registered EngineMessageHandler receives every message cut out of the
// process's receive buffer, in arrival order, on the UI thread. The socket's readable
// notification calls dispatchSocketData; the shared-memory poll calls
// dispatchSharedBlock.
//
// Out: sendRequest is the one send operation for every request.
namespace enginelink {

class EngineMessageHandler {
public:
    virtual ~EngineMessageHandler() = default;
    // Once per dispatch, before its messages: any data is a sign of life.
    virtual void dataArrived() {}
    // One message, already removed from the receive buffer. rest (the text after the
    // first ",") stays valid until this call returns, even across nested loops that
    // dispatch more data. Flow::Stop leaves the rest of the batch in the buffer.
    virtual wire::Flow handleMessage(int code, std::string_view rest) = 0;
};

// The process's receive buffer.
wire::ReceiveBuffer& receiveBuffer();

// The handler of all engine messages; none (the start) drops every message.
void setEngineMessageHandler(EngineMessageHandler* handler);
EngineMessageHandler* engineMessageHandler();

// Socket mode: reads at most CClientSocket::kMaxReceive bytes, appends them to the
// receive buffer and cuts.
wire::Flow dispatchSocketData(CClientSocket& socket);
// Shared-memory mode: the block's text replaces the receive buffer and is cut.
wire::Flow dispatchSharedBlock(std::string_view text);

// Socket mode is on from the start; off, requests go to the shared-block writer.
void setSocketMode(bool on);
bool socketMode();

// Writes message + "||" behind the text waiting in the engine's request block and
// gives the characters written or -1.
using SharedBlockWriter = std::function<int(std::string_view message)>;
void setSharedBlockWriter(SharedBlockWriter writer);

// Sends one request (without its "||"): to CClientSocket::current() in socket mode,
// through the shared-block writer otherwise. Gives the characters written or -1, and
// sets the communication lost flag from that. In socket mode without a connection
// nothing is sent, the flag keeps its value and the result is -1.
int sendRequest(std::string_view message);

// The communication lost flag after a send with this result; the status bar is only
// refreshed when the flag changes.
void noteSendResult(int result);

} // namespace enginelink
