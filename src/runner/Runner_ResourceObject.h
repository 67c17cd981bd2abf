// The script global object's "resource" object, made once the image's chunks are read.
#pragma once

// With the object model on: lists the resource families for it and builds the object.
void Runner_CreateResourceObject();
