# Where `cmake --install` puts the programs in an image: the daemons with the
# system's daemons, the package tools on every user's PATH (the manager runs
# Pakunwrap by name through the shell).
include(GNUInstallDirs)
install(TARGETS T6Manager KBridge RUNTIME DESTINATION "${CMAKE_INSTALL_SBINDIR}")
install(TARGETS Pakunwrap Pakwrap RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
