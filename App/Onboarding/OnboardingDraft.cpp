#include "Onboarding/OnboardingDraft.h"

OnboardingDraft::OnboardingDraft(KeepModelFields keep, QObject* parent)
    : LumoSettingsDraftHolder(LumoAppSettings::defaults().draft(), parent)
    , m_keep(std::move(keep))
{
}

void OnboardingDraft::follow(const LumoSettingsDraft& stored)
{
    replaceDraft(stored);
}

void OnboardingDraft::close()
{
    m_closed = true;
}

void OnboardingDraft::draftEdited()
{
    if (!m_closed) {
        m_keep(draft());
    }
}
