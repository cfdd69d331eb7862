<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>editorModel</name>
    <message><source>tag_fade</source><translation>Fade</translation></message>
    <message><source>stereo</source><translation>Stereo from the model</translation></message>
</context>
</TS>
