#include "cli/Cli.h"
#include "merge/Merge.h"

#include "ui/Unit1.h"
