#pragma once

#include "HttpTestServer.h"

#include <QByteArray>
#include <QString>

// The messages a loopback provider exchanges with a dictation: the Groq upload's answer and the
// OpenAI-compatible chat's request and answer.
namespace ProviderMessages {
// The JSON answer of a transcription upload that heard `text`.
QByteArray transcriptBody(const QString& text);
// The JSON answer of a chat completion whose one choice says `text`.
QByteArray chatBody(const QString& text);
// The system prompt a chat request carried.
QString systemPrompt(const RecordedRequest& request);
} // namespace ProviderMessages
