#pragma once

#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <string_view>

// Routes each engine message to the handler registered for its code. Codes the
// catalogue knows but the console does not act on, and unknown codes, are ignored.
class MessageDispatcher {
public:
    enum Outcome { Continue, StopBatch };
    using Handler = std::function<Outcome(std::string_view rest)>;

    // The one place where a part of the console takes over a code.
    void setHandler(int code, Handler handler);
    void removeHandler(int code);
    bool hasHandler(int code) const { return m_handlers.contains(code); }

    Outcome dispatch(int code, std::string_view rest) const;

    // Codes the engine sends that the console recognises and deliberately ignores
    // (echoes of the console's own requests among them).
    static bool isRecognisedAndIgnored(int code);

private:
    QHash<int, Handler> m_handlers;
};

// A broadcast (650): the sender and the text, anything after a further "," cut off.
struct BroadcastMessage {
    QString sender;
    QString text;
};
std::optional<BroadcastMessage> parseBroadcast(std::string_view rest);
