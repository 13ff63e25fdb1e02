#include "enginelink/engineio.h"

#include "shell/sessionstate.h"
#include "enginelink/clientsocket.h"

namespace enginelink {

namespace {

struct Transport {
    EngineMessageHandler* handler = nullptr;
    bool socketMode = true;
    SharedBlockWriter sharedBlockWriter;
};

Transport& transport()
{
    static Transport t;
    return t;
}

wire::Flow cutBuffer()
{
    return receiveBuffer().cut([](int code, std::string_view rest) {
        EngineMessageHandler* handler = transport().handler;
        return handler ? handler->handleMessage(code, rest) : wire::Flow::Continue;
    });
}

} // namespace

wire::ReceiveBuffer& receiveBuffer()
{
    static wire::ReceiveBuffer buffer;
    return buffer;
}

void setEngineMessageHandler(EngineMessageHandler* handler)
{
    transport().handler = handler;
}

EngineMessageHandler* engineMessageHandler()
{
    return transport().handler;
}

wire::Flow dispatchSocketData(CClientSocket& socket)
{
    if (EngineMessageHandler* handler = transport().handler)
        handler->dataArrived();
    char chunk[CClientSocket::kMaxReceive];
    const int n = socket.receive(chunk, int(sizeof chunk));
    if (n > 0)
        receiveBuffer().append(chunk, size_t(n));
    return cutBuffer();
}

wire::Flow dispatchSharedBlock(std::string_view text)
{
    if (EngineMessageHandler* handler = transport().handler)
        handler->dataArrived();
    receiveBuffer().replace(text);
    return cutBuffer();
}

void setSocketMode(bool on)
{
    transport().socketMode = on;
}

bool socketMode()
{
    return transport().socketMode;
}

void setSharedBlockWriter(SharedBlockWriter writer)
{
    transport().sharedBlockWriter = std::move(writer);
}

void noteSendResult(int result)
{
    const bool lost = result == -1;
    if (session().communicationLost() != lost)
        session().setCommunicationLost(lost);
}

int sendRequest(std::string_view message)
{
    if (transport().socketMode) {
        CClientSocket* socket = CClientSocket::current();
        return socket ? socket->send(message) : -1;
    }
    // The shared-memory carrier plugs in here.
    const SharedBlockWriter& writer = transport().sharedBlockWriter;
    const int result = writer ? writer(message) : -1;
    noteSendResult(result);
    return result;
}

} // namespace enginelink
