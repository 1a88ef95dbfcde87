#include "cli/Commands.h"

#include <CLI/CLI.hpp>

namespace trackmint {

void AddListCommand(CLI::App& app, CliContext& context)
{
    (void)app;
    (void)context;
}

} // namespace trackmint
