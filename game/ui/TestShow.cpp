/*
 * Logs 1 to 30, marking multiples of ten True and others False.
 */
#include "ui/TestShow.h"

#include "engine/Log.h"

#include <string>

void TestShow::Start()
{
    for (int i = 1; i <= 30; ++i)
    {
        engine::Log::Error("测试 " + std::to_string(i) + "---" + (i % 10 == 0 ? "True" : "False"));
    }
}
