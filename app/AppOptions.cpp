/*
 * Turns the argument list into a filled options struct, or into one error message for the first
 * argument that cannot be used. Parsing is a single left-to-right pass in which an option that
 * needs a value also consumes the argument after it. Only the form of the arguments is checked
 * here: paths are not opened, and the defaults promised in the usage text are mostly applied by
 * the code that runs the game, which reads an empty field as "not given".
 */
#include "AppOptions.h"

#include <charconv>

namespace
{

// Succeeds only if the whole text is one non-negative decimal number that fits a long. `out` may
// be written even on failure: "12x" leaves 12 in it and "-5" leaves -5, so callers must test the
// result before using the number.
bool ParseCount(const std::string &text, long &out)
{
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end check rejects trailing characters, since from_chars stops quietly at the first one
    // it cannot use. Empty text, a leading space or "+", and overflow already show up in `ec`.
    return result.ec == std::errc{} && result.ptr == text.data() + text.size() && out >= 0;
}

} // namespace

// A string literal, so the pointer stays valid for the whole run. The text is not generated from
// the branches in Parse: a new option or a changed default has to be edited in both places.
const char *AppOptions::Usage()
{
    return "Usage: morvessa [options]\n"
           "\n"
           "Runs Morvessa, the merge game.\n"
           "\n"
           "Options:\n"
           "  --help              show this text and exit\n"
           "  --headless          run without a window: null renderer, silent audio, stepped clock\n"
           "  --frames N          run N frames, then exit\n"
           "  --data-dir DIR      keep the player's data in DIR (default: $XDG_DATA_HOME/morvessa,\n"
           "                      else ~/.local/share/morvessa)\n"
           "  --assets DIR        load packaged resources from DIR (default: the build's assets); given\n"
           "                      again, DIR is searched after the ones before (--assets tests/assets)\n"
           "  --scene TEMPLATE    run the template TEMPLATE instead of the start scene\n"
           "  --settings FILE     read the settings from FILE (default: settings.json in the data\n"
           "                      directory, if there is one; see settings.example.json)\n"
           "  --set FIELD=VALUE   set one setting, e.g. --set server.type=RELEASE; wins over the file\n"
           "                      and over the environment variables MORVESSA_<FIELD>\n"
           "  --screenshot FILE   render offscreen (no display needed), write a 1080 x 1920 PNG to FILE\n"
           "                      after the frames (--frames, default 1) and exit\n"
           "  --font FILE         the font for text (default: $MORVESSA_FONT, else\n"
           "                      /usr/share/fonts/truetype/wqy/wqy-microhei.ttc)\n"
           "  --autoplay N        let the bot play N launches, print a summary line and exit; with\n"
           "                      --headless as fast as the machine allows, in a window at 60 frames a\n"
           "                      second (the same game either way). Without --data-dir it plays a new\n"
           "                      game in a scratch directory\n"
           "  --frame-stats FILE  write each frame's wall and CPU time to FILE (CSV: frame, wall_ms,\n"
           "                      cpu_ms, drawn)\n"
           "  --seed S            the seed (0 to 4294967295) of the game's and the bot's random choices;\n"
           "                      the same seed plays the same game (default: a fresh seed, printed)\n"
           "  --save-report FILE  append a line to FILE each time the player file is read, a new\n"
           "                      player record is handed to its writer, and one is on disk\n";
}

// `error` is written only on failure, and the options gathered up to then are dropped. When an
// option with a single value is repeated, the last one wins.
std::optional<AppOptions> AppOptions::Parse(const std::vector<std::string> &args, std::string &error)
{
    AppOptions options;
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        // Bound to the element, not to the index, so it still names the option after `value` has
        // moved `i` on.
        const std::string &arg = args[i];
        // Takes the next argument as it stands, even one that starts with dashes: in `--scene
        // --headless` the scene is named "--headless". Advancing `i` keeps the loop from reading
        // the value as an option.
        auto value = [&](const char *name) -> const std::string *
        {
            if (i + 1 >= args.size())
            {
                error = std::string(name) + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (arg == "--help" || arg == "-h")
        {
            // Parsing goes on, so a bad argument after --help still ends in an error instead of
            // the help text.
            options.help = true;
        }
        else if (arg == "--headless")
        {
            options.headless = true;
        }
        else if (arg == "--frames")
        {
            const std::string *v = value("--frames");
            long n = 0;
            if (v == nullptr)
            {
                return std::nullopt;
            }
            if (!ParseCount(*v, n))
            {
                error = "--frames needs a whole number of 0 or more, not \"" + *v + "\"";
                return std::nullopt;
            }
            // An explicit 0 differs from no value: without the option the game runs until it
            // quits.
            options.frames = n;
        }
        else if (arg == "--autoplay" || arg == "--seed")
        {
            const std::string *v = value(arg.c_str());
            long n = 0;
            if (v == nullptr)
            {
                return std::nullopt;
            }
            // The upper bound keeps the cast to 32 bits below lossless: 4294967296 would otherwise
            // become seed 0.
            if (!ParseCount(*v, n) || (arg == "--autoplay" && n == 0) || n > 4294967295L)
            {
                error = arg +
                        (arg == "--autoplay" ? " needs a whole number of 1 or more"
                                             : " needs a whole number from 0 to 4294967295") +
                        ", not \"" + *v + "\"";
                return std::nullopt;
            }
            if (arg == "--autoplay")
            {
                options.autoplay = n;
            }
            else
            {
                options.seed = static_cast<std::uint32_t>(n);
            }
        }
        else if (arg == "--data-dir")
        {
            const std::string *v = value("--data-dir");
            if (v == nullptr)
            {
                return std::nullopt;
            }
            options.dataDir = *v;
        }
        else if (arg == "--assets")
        {
            const std::string *v = value("--assets");
            if (v == nullptr)
            {
                return std::nullopt;
            }
            // Order matters: the first directory becomes the main asset root and the later ones
            // are extra roots.
            options.assetDirs.emplace_back(*v);
        }
        else if (arg == "--settings" || arg == "--set")
        {
            const std::string *v = value(arg.c_str());
            if (v == nullptr)
            {
                return std::nullopt;
            }
            if (arg == "--settings")
            {
                options.settingsFile = *v;
            }
            else
            {
                // Kept as raw text; the split into field and value is not checked here.
                options.settingOverrides.push_back(*v);
            }
        }
        else if (arg == "--scene")
        {
            const std::string *v = value("--scene");
            if (v == nullptr)
            {
                return std::nullopt;
            }
            options.scene = *v;
        }
        else if (std::filesystem::path *file = arg == "--screenshot"    ? &options.screenshot
                                               : arg == "--font"        ? &options.font
                                               : arg == "--frame-stats" ? &options.frameStats
                                               : arg == "--save-report" ? &options.saveReport
                                                                        : nullptr)
        {
            const std::string *v = value(arg.c_str());
            if (v == nullptr)
            {
                return std::nullopt;
            }
            // An empty path means "not given" to the game runner, so `--screenshot ""` would
            // otherwise start a normal run and write no picture.
            if (v->empty())
            {
                error = arg + " needs a file name";
                return std::nullopt;
            }
            *file = *v;
        }
        else
        {
            error = "unknown option \"" + arg + "\"";
            return std::nullopt;
        }
    }
    return options;
}
