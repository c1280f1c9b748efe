# The local library keeps its per-file state in SQLite.
pkg_check_modules(VYR_SQLITE REQUIRED IMPORTED_TARGET sqlite3)
target_link_libraries(vyr_app_local PRIVATE PkgConfig::VYR_SQLITE)
