# Copies the assets the program reads into a bundle's Contents/Resources/assets: the same files
# as the Linux install (cmake/install.cmake). cmake -DSOURCE=<assets> -DDESTINATION=<folder> -P ...
file(REMOVE_RECURSE ${DESTINATION})
file(COPY ${SOURCE}/ DESTINATION ${DESTINATION}
     FILES_MATCHING PATTERN "cat*.png" PATTERN "purrl-icon.png" PATTERN "*.m4a"
     PATTERN "walk-*.png" PATTERN "run-*.png" PATTERN "hop-*.png" PATTERN "air.png" PATTERN "air@2x.png" PATTERN "still@2x.png"
     PATTERN "sources" EXCLUDE PATTERN "icons" EXCLUDE)
