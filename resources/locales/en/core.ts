<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>core</name>
    <message>
        <source>group_all_video</source>
        <translation>Video files</translation>
    </message>
    <message>
        <source>group_all_images</source>
        <translation>Still images</translation>
    </message>
    <message>
        <source>group_all_audio</source>
        <translation>Audio files</translation>
    </message>
</context>
</TS>
