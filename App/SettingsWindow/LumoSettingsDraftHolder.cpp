#include "SettingsWindow/LumoSettingsDraftHolder.h"

LumoSettingsDraftHolder::LumoSettingsDraftHolder(LumoSettingsDraft initial, QObject* parent)
    : QObject(parent)
    , m_draft(std::move(initial))
{
}

bool LumoSettingsDraftHolder::edit(const std::function<void(LumoSettingsDraft&)>& change)
{
    LumoSettingsDraft edited = m_draft;
    change(edited);
    return setDraft(edited);
}

bool LumoSettingsDraftHolder::setDraft(const LumoSettingsDraft& draft)
{
    if (draft == m_draft) {
        return false;
    }
    m_draft = draft;
    draftEdited();
    Q_EMIT draftChanged();
    return true;
}

void LumoSettingsDraftHolder::replaceDraft(const LumoSettingsDraft& draft)
{
    if (draft == m_draft) {
        return;
    }
    m_draft = draft;
    Q_EMIT draftChanged();
}
