// The tables of one material, as SyzygyTables holds them.
#pragma once

#include <memory>

#include "syzygy/material.h"
#include "syzygy/table_file.h"
#include "syzygy/tables.h"

struct SyzygyTables::Entry {
    Material material{};
    std::unique_ptr<TableFile> wdl;
    std::unique_ptr<TableFile> dtz;
};
