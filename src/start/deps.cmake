target_link_libraries(vyr_app_${child} PUBLIC vyr_engine_platform)
