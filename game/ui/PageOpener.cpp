/*
 * Treats Launched and Logged as success and turns any other result into false plus a floating tip.
 */
#include "ui/PageOpener.h"

#include "core/LogicMgr.h"
#include "engine/Device.h"
#include "ui/LogicTips.h"

bool PageOpener::Open(std::string_view address)
{
    const engine::OpenUrlResult result = engine::Device::OpenUrl(address);
    if (result == engine::OpenUrlResult::Launched || result == engine::OpenUrlResult::Logged)
    {
        return true;
    }
    CannotOpen();
    return false;
}

void PageOpener::CannotOpen()
{
    // Without a running logic manager or tips service no tip appears.
    if (LogicMgr *logic = LogicMgr::GetInstance())
    {
        if (LogicTips *tips = logic->GetLogic<LogicTips>())
        {
            tips->AddTips(kCannotOpenTip);
        }
    }
}
