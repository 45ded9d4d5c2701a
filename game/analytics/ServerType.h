#pragma once

/// Which game server the build talks to.
enum class ServerType
{
    DEBUG = 0,
    RELEASE = 1,
};
