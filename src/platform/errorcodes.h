// The numbered errors that the platform and the engine raise. The numbers are what the log, the
// fatal report and standard error show and what the developer prompt's `error` takes, so each
// keeps its number. The error manager (core/errors.cpp) tells the recoverable ones from the
// fatal ones and describes each; a name here says what the code stands for where the
// description says it otherwise.
#pragma once

namespace gorv::error {

enum Code : int {
  None = 0,                     // no failure: what the file helpers return when all went well
  NextWithoutFor = 1,
  SyntaxError = 2,
  ReturnWithoutGosub = 3,
  OutOfData = 4,
  IllegalFunctionCall = 5,      // also a bad argument to a platform service; any code below 1
  Overflow = 6,
  OutOfMemory = 7,
  LabelNotFound = 8,
  SubscriptOutOfRange = 9,
  DuplicateDefinition = 10,
  DivisionByZero = 11,
  IllegalInDirectMode = 12,
  TypeMismatch = 13,
  OutOfStringSpace = 14,
  StringFormulaTooComplex = 16,
  CannotContinue = 17,
  FunctionNotDefined = 18,
  NoResume = 19,
  ResumeWithoutError = 20,
  DeviceTimeout = 24,
  DeviceFault = 25,
  ForWithoutNext = 26,
  PrinterOutOfPaper = 27,
  WhileWithoutWeld = 29,
  WeldWithoutWhile = 30,
  DuplicateLabel = 33,
  SubprogramNotDefined = 35,
  ArgumentCountMismatch = 37,
  ArrayNotDefined = 38,
  VariableRequired = 40,
  FieldOverflow = 50,
  InternalMalfunction = 51,
  FileNotOpen = 52,             // a read, a write or an end-of-file test of a file not open
  FileNotFound = 53,            // a file opened for reading is not there
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DiskFull = 61,
  InputPastEnd = 62,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  DeviceUnavailable = 68,
  CommunicationBufferOverflow = 69,
  PermissionDenied = 70,
  DiskNotReady = 71,
  DiskMediaError = 72,
  FeatureUnavailable = 73,
  PathFileAccess = 75,
  PathNotFound = 76,            // a folder of the path is not there (or is no folder)
  FalseFlag = 97,
  InvalidHandle = 258,
  MissingEngineMetadata = 420,
  MissingMetadataFolder = 421,
  MissingDefaultSave = 422,
  MissingScript = 423,
  MissingAnimation = 424,
  MissingTerminalFile = 425,
  Demonic = 666,
  UnsupportedSystem = 999,
};

}  // namespace gorv::error
