#pragma once

#include "SettingsWindow/Sections/SettingsForm.h"

#include "Intelligence/CustomLLMEndpoint.h"

#include <QList>
#include <QUuid>

#include <optional>

class LumoSettingsDraftHolder;
class QLineEdit;
class QPushButton;

// The user's own OpenAI-compatible chat servers (Ollama on another machine, LM Studio, vLLM): one row per
// endpoint with a delete button, and a form that adds one. It edits only the draft's endpoint list, through
// the draft holder, and saves nothing itself. An endpoint cannot be edited, only deleted and added again;
// deleting one leaves every selection that names it as it is.
class CustomEndpointsSection : public SettingsFormSection {
    Q_OBJECT
public:
    explicit CustomEndpointsSection(LumoSettingsDraftHolder& draft, QWidget* parent = nullptr);

    // The endpoint the form makes of what was typed: name and URL trimmed of blanks and line breaks, a new
    // id, no API key. None when the name is blank or the URL is not one the chat client will send to (http
    // or https with a host), so the list never holds an endpoint that can only fail.
    static std::optional<CustomLLMEndpoint> endpointFrom(const QString& name, const QString& baseURL);

private:
    void showEndpoints();
    QWidget* makeEndpointRow(const CustomLLMEndpoint& endpoint);
    void setFormOpen(bool open);
    void add();
    void cancel();

    LumoSettingsDraftHolder& m_draft;
    QList<QWidget*> m_endpointRows;
    QPushButton* m_openFormButton;
    QList<QWidget*> m_formRows;
    QLineEdit* m_nameField;
    QLineEdit* m_urlField;
};
