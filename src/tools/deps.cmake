find_package(OpenSSL REQUIRED)
target_link_libraries(vyr_app_${child} PUBLIC OpenSSL::Crypto)
