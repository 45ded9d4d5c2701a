#include "net/WxModel.h"

#include <nlohmann/json.hpp>

using base::JsonMapper;

WxModel WxModel::FromJson(const JsonMapper::Json &json)
{
    WxModel model;
    JsonMapper::Read(json, "errcode", model.errcode);
    JsonMapper::Read(json, "errmsg", model.errmsg);
    JsonMapper::Read(json, "access_token", model.access_token);
    JsonMapper::Read(json, "refresh_token", model.refresh_token);
    JsonMapper::Read(json, "openid", model.openid);
    JsonMapper::Read(json, "scope", model.scope);
    JsonMapper::Read(json, "unionid", model.unionid);
    JsonMapper::Read(json, "expires_in", model.expires_in);
    return model;
}
