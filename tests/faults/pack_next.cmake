# Packs the version after the sample's published one: the sample with a changed news text, which
# lies in a container, and a changed greeting, which is a loose file, signed with the same key.
# Run as a script with SAMPLE (the sample's sources), BUILT (the sample's build folder), OUTPUT,
# PACKER, and the code files PROTOCOL, GAME and GAME_UPDATE.
file(REMOVE_RECURSE ${OUTPUT})
file(MAKE_DIRECTORY ${OUTPUT}/source)
file(COPY ${SAMPLE}/content ${SAMPLE}/update ${SAMPLE}/Launch.scene ${SAMPLE}/publish_settings.json
    DESTINATION ${OUTPUT}/source)
file(APPEND ${OUTPUT}/source/update/Text/News.txt "\nAnd a second update.\n")
file(APPEND ${OUTPUT}/source/update/Text/Greeting@CN.txt "（第二次更新）")
file(COPY ${BUILT}/published-version.txt ${BUILT}/code-signing-key.pem DESTINATION ${OUTPUT})
execute_process(COMMAND ${PACKER} ${OUTPUT}/source ${OUTPUT} ${PROTOCOL} ${GAME} ${GAME_UPDATE}
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
