/*
 * Makes a UI node by loading its template and instantiating it without a parent; a failed load
 * logs two warnings and returns null, so callers must test the result.
 */
#include "ui/UiTemplates.h"

#include "engine/Log.h"
#include "engine/NodeTemplate.h"
#include "engine/Resources.h"

#include <string>

engine::Node *CreateUiObject(std::string_view path)
{
    const auto tmpl = engine::Resources::Get().Load<engine::NodeTemplate>(path);
    if (!tmpl)
    {
        engine::Log::Warning("Resources中找不到资源：" + std::string(path));
        engine::Log::Warning("从Resource创建对象失败：" + std::string(path));
        return nullptr;
    }
    return &tmpl->Instantiate(nullptr);
}
